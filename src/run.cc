#include "src/run.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "protocol/command_line.h"
#include "protocol/record.h"
#include "src/confluence/confluence_reader.h"
#include "src/emit.h"
#include "src/http/http_client.h"
#include "src/mediawiki/mediawiki_reader.h"
#include "src/wiki_settings.h"

namespace vornik {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

void print_diagnostic(std::string_view text) {
  std::string line = "vornik: ";
  line += text;
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int report_failure(std::string_view text) {
  print_diagnostic(text);
  return kFailure;
}

Hello adapter_hello() {
  Hello hello;
  hello.interface = PROTOCOL;
  hello.adapter = "tarvik/wiki";
  hello.ends = true;
  hello.divisible = false;
  hello.address_space = AddressSpace::per_corpus;
  hello.indexing = FullTextIndexing{};
  hello.catalog_version = "wiki-1";
  return hello;
}

Result<ReadOutcome> read_wiki(HttpClient& client, const WikiSettings& settings,
                              const std::optional<std::string>& cursor) {
  Emit emit_item = [](ReadItem item) { return emit(std::move(item)); };
  if (settings.kind == WikiKind::confluence) {
    return read_confluence(client, settings.url, settings.space.value_or(""),
                           cursor, emit_item);
  }
  return read_mediawiki(client, settings.url, settings.space, cursor,
                        emit_item);
}

int run_corpus(const RunFile& run_file) {
  Result<WikiSettings> settings = read_wiki_settings(run_file);
  if (!settings.ok()) return report_failure(settings.error());

  if (Status written = write_record(adapter_hello()); !written.ok()) {
    return report_failure(written.error());
  }
  HttpClient client =
      build_http_client(settings->token, settings->user_agent);
  Result<ReadOutcome> outcome = read_wiki(client, *settings, run_file.cursor);
  if (!outcome.ok()) return report_failure(outcome.error());

  if (outcome->note) print_diagnostic(*outcome->note);
  if (Status written = write_record(DoneRecord{outcome->complete});
      !written.ok()) {
    return report_failure(written.error());
  }
  return kSuccess;
}

}  // namespace

int run(int argc, char** argv) {
  // A closed standard output must be an error the run reports, not a
  // silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Each message reaches the host when its line feed is written.
  static char stdout_buffer[1 << 16];
  std::setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);

  CommandLineOutcome outcome = parse_command_line(argc, argv);
  if (std::holds_alternative<InterfacePrinted>(outcome) ||
      std::holds_alternative<InformationPrinted>(outcome)) {
    return kSuccess;
  }
  if (auto* failed = std::get_if<CommandLineFailed>(&outcome)) {
    return report_failure(failed->text);
  }
  return run_corpus(std::get<RunFile>(outcome));
}

}  // namespace vornik
