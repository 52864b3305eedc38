#include "src/run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/os/os_error.h"
#include "base/os/run_stop.h"
#include "base/text/printable.h"
#include "base/text/redaction.h"
#include "protocol/command_line.h"
#include "protocol/record.h"
#include "src/emit.h"
#include "src/http/credentials.h"
#include "src/http/http_client.h"
#include "src/http/library_versions.h"
#include "src/http/proxy_settings.h"
#include "src/progress_notes.h"
#include "src/reader/read_item.h"
#include "src/wiki_kinds.h"
#include "src/wiki_settings.h"

namespace vornik {
namespace {

void print_diagnostic(std::string_view text) {
  std::string line = "vornik: ";
  line += text;
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int report_failure(std::string_view text) {
  print_diagnostic(text);
  return EXIT_FAILURE;
}

// Once the run file is loaded, every text is printed through here: whatever
// part of it came from a wiki, the token never shows and the text stays one
// line. (A fault in the run file itself is framed over several lines, and is
// printed before this point.)
void print_run_diagnostic(std::string_view text, const std::vector<std::string>& secrets) {
  print_diagnostic(escape_for_print(redact_secrets(text, secrets)));
}

int report_run_failure(std::string_view text, const std::vector<std::string>& secrets) {
  print_run_diagnostic(text, secrets);
  return EXIT_FAILURE;
}

Hello adapter_hello() {
  Hello hello;
  hello.interface = PROTOCOL;
  hello.adapter = "tarvik/wiki";
  hello.ends = true;
  hello.divisible = false;
  hello.address_space = AddressSpace::per_corpus;
  hello.indexing = FullTextIndexing{};
  hello.catalog_version = "wiki-2";
  return hello;
}

int run_corpus(const RunFile& run_file) {
  Result<WikiSettings> settings = read_wiki_settings(run_file);
  if (!settings.ok()) return report_run_failure(settings.error(), {});
  ProxySettings proxy = proxy_from_environment();
  const std::vector<std::string> secrets = secret_forms(settings->token, proxy);

  // From here on a signal ends the run at its next wait or during a
  // transfer, with one line, and so does a host that closed its end of
  // standard output while the run waits.
  if (Status watching = watch_for_stop_signals("vornik: "); !watching.ok()) {
    return report_run_failure(watching.error(), secrets);
  }
  if (Status written = write_record(adapter_hello()); !written.ok()) {
    return report_run_failure(written.error(), secrets);
  }
  // Each wait before asking a request again is noted, printed as every text
  // is; the run goes on. So are the progress notes.
  NoteSink notes = [&secrets](std::string_view note) { print_run_diagnostic(note, secrets); };
  ProgressNotes progress(settings->progress, notes);
  RequestHook before_request = [&progress](const HttpClient& client) {
    progress.before_request(client);
  };
  HttpClient client = build_http_client(
      ClientSettings{settings->token, settings->user_agent, settings->extra_certificates,
                     std::move(proxy), settings->retries, notes, before_request});
  Emit emit_item = [&progress](ReadItem item) {
    progress.count(item);
    return emit(std::move(item));
  };
  Result<ReadOutcome> outcome = settings->kind_settings.read(client, run_file.cursor, emit_item);
  // A run ended from outside says why, whatever the reader made of the
  // request it cut short.
  if (std::optional<FailureText> stop = stop_reason();
      stop && (!outcome.ok() || stop_signalled())) {
    cancel_forced_stop();
    return report_run_failure(*stop, secrets);
  }
  if (!outcome.ok()) return report_run_failure(outcome.error(), secrets);

  if (outcome->note) print_run_diagnostic(*outcome->note, secrets);
  if (Status written = write_record(DoneRecord{outcome->complete}); !written.ok()) {
    return report_run_failure(written.error(), secrets);
  }
  return EXIT_SUCCESS;
}

// `--check`: the settings checked as a run checks them, the run's first
// request made, and what a run would do printed on standard output for a
// person; no protocol message is written.
int check_corpus(const RunFile& run_file) {
  Result<WikiSettings> settings = read_wiki_settings(run_file);
  if (!settings.ok()) return report_run_failure(settings.error(), {});
  ProxySettings proxy = proxy_from_environment();
  const std::vector<std::string> secrets = secret_forms(settings->token, proxy);
  // A signal ends a check waiting to ask again as it ends a run.
  if (Status watching = watch_for_stop_signals("vornik: "); !watching.ok()) {
    return report_run_failure(watching.error(), secrets);
  }
  NoteSink notes = [&secrets](std::string_view note) { print_run_diagnostic(note, secrets); };
  HttpClient client = build_http_client(ClientSettings{settings->token, settings->user_agent,
                                                       settings->extra_certificates,
                                                       std::move(proxy), settings->retries, notes});
  Result<std::string> said = settings->kind_settings.check(client, run_file.cursor);
  if (std::optional<FailureText> stop = stop_reason(); stop && (!said.ok() || stop_signalled())) {
    cancel_forced_stop();
    return report_run_failure(*stop, secrets);
  }
  if (!said.ok()) return report_run_failure(said.error(), secrets);
  // Each line printed as every text is: the token never shows, and no text
  // a wiki told can steer the terminal.
  std::string text = "corpus: " + quote_for_print(run_file.corpus) + "\n" + *said;
  std::string shown;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    shown += escape_for_print(
        redact_secrets(std::string_view(text).substr(start, end - start), secrets));
    shown += '\n';
    start = end + 1;
  }
  errno = 0;
  if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
      std::fflush(stdout) != 0) {
    return report_run_failure(describe_os_error(errno != 0 ? errno : EIO), secrets);
  }
  return EXIT_SUCCESS;
}

}  // namespace

int run(int argc, char** argv) {
  // A closed standard output must be an error the run reports, not a
  // silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Each message reaches the host when its line feed is written.
  static char stdout_buffer[1 << 16];
  std::setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);

  CommandLineOutcome outcome =
      parse_command_line(argc, argv, stdout, library_version_lines, settings_help);
  if (std::holds_alternative<InterfacePrinted>(outcome) ||
      std::holds_alternative<InformationPrinted>(outcome)) {
    return EXIT_SUCCESS;
  }
  if (auto* failed = std::get_if<Failure>(&outcome)) {
    return report_failure(failed->text);
  }
  if (auto* check = std::get_if<CheckAsked>(&outcome)) return check_corpus(check->run_file);
  return run_corpus(std::get<RunFile>(outcome));
}

}  // namespace vornik
