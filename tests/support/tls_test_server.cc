/*
 * Makes throwaway certificates with the openssl command and serves one fixed JSON body over TLS.
 * The constructor loads certificate and key into a context that all connections share; the
 * listener then calls serve() for each connection, which does the handshake, notes the SNI name
 * and answers requests until the client leaves or the listener stops. The request counter is
 * atomic and the name has a mutex, because connection threads write them while the test reads.
 */
#include "tests/support/tls_test_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vornik::test {
namespace {

bool run(const std::string& command, std::string* why) {
  // The redirection is appended to the command's text, so it silences only the last command if
  // several are joined.
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  if (status != 0) {
    *why = "failed: " + command;
    return false;
  }
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<TestCertificates> make_test_certificates(const std::string& dir, std::string* why) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) {
    *why = "the openssl command is not installed";
    return std::nullopt;
  }
  std::filesystem::create_directories(dir);
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // Only the directory is quoted; the shell joins it to the file name that follows, so 'my
  // dir'/ca.pem is one argument and spaces in the directory do no harm.
  const std::string d = "'" + dir + "'/";
  {
    // "openssl x509 -req" does not take extensions over from the request by default, so the names
    // and uses of the signed certificate come from this file. The block closes it before the
    // command reads it.
    std::ofstream ext(dir + "/server.ext");
    ext << "subjectAltName=DNS:localhost\n"
           "basicConstraints=critical,CA:FALSE\n"
           "extendedKeyUsage=serverAuth\n";
  }
  // The order counts: signing needs the authority's files and the request from the first two
  // commands. The chain stops at the first failure, so *why names that command.
  bool made = run("openssl req -x509" + key + " -keyout " + d + "ca.key -out " + d +
                      "ca.pem -days 2 -subj '/CN=Vornik Test CA'"
                      " -addext basicConstraints=critical,CA:TRUE"
                      " -addext keyUsage=critical,keyCertSign,cRLSign",
                  why) &&
              run("openssl req" + key + " -keyout " + d + "signed.key -out " + d +
                      "signed.csr -subj '/CN=localhost'",
                  why) &&
              run("openssl x509 -req -in " + d + "signed.csr -CA " + d + "ca.pem -CAkey " + d +
                      "ca.key -CAcreateserial -out " + d + "signed.pem -days 2 -extfile " + d +
                      "server.ext",
                  why) &&
              run("openssl req -x509" + key + " -keyout " + d + "self.key -out " + d +
                      "self.pem -days 2 -subj '/CN=localhost'"
                      " -addext subjectAltName=DNS:localhost,IP:127.0.0.1",
                  why);
  if (!made) return std::nullopt;
  return TestCertificates{read_file(dir + "/ca.pem"), dir + "/signed.pem", dir + "/signed.key",
                          dir + "/self.pem", dir + "/self.key"};
}

void TlsTestServer::ContextFree::operator()(void* context) const {
  SSL_CTX_free(static_cast<SSL_CTX*>(context));
}

TlsTestServer::Context TlsTestServer::load_context(const std::string& certificate,
                                                   const std::string& key) {
  // OpenSSL writes with plain write(): a client that hung up must not kill
  // the test program.
  std::signal(SIGPIPE, SIG_IGN);
  Context context(SSL_CTX_new(TLS_server_method()));
  auto* ssl_context = static_cast<SSL_CTX*>(context.get());
  // The null check comes first, since the loading calls need a context. On a throw the unique_ptr
  // frees it.
  if (ssl_context == nullptr ||
      SSL_CTX_use_certificate_chain_file(ssl_context, certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ssl_context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("cannot load " + certificate);
  }
  return context;
}

TlsTestServer::TlsTestServer(const std::string& certificate, const std::string& key,
                             std::string json_body)
    : context_(load_context(certificate, key)),
      body_(std::move(json_body)),
      listener_([this](int fd, int) { serve(fd); }) {}

TlsTestServer::~TlsTestServer() = default;

std::string TlsTestServer::base_url(const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port());
}

std::string TlsTestServer::last_server_name() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return server_name_;
}

void TlsTestServer::serve(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_.get()));
  SSL_set_fd(ssl, fd);
  // A failed handshake skips to the cleanup, so it changes neither the request count nor the
  // stored name.
  if (SSL_accept(ssl) == 1) {
    if (const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) {
      std::lock_guard<std::mutex> lock(mutex_);
      server_name_ = name;
    }
    std::string buffer;
    std::string head;
    // Lets the shared head reader work on decrypted data; SSL_read returns zero or less when the
    // connection has ended or failed.
    auto receive = [ssl](char* data, std::size_t size) -> long {
      return SSL_read(ssl, data, static_cast<int>(size));
    };
    bool open = true;
    while (open && !listener_.stopping()) {
      if (!read_request_head(buffer, head, receive)) break;
      // Counted before the answer is written, so a client that has its answer finds its request in
      // request_count().
      ++requests_;
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body_.size()) + "\r\n\r\n" + body_;
      // One call is enough: on a blocking socket, without partial writes enabled, SSL_write
      // succeeds only when the whole answer has been written.
      open = SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) > 0;
    }
  }
  // SSL_set_fd attaches the socket without handing over ownership, so this does not close fd.
  SSL_free(ssl);
  // OpenSSL keeps its error queue per thread; entries left behind could be mistaken for the result
  // of a later call on the same thread.
  ERR_clear_error();
}

}  // namespace vornik::test
