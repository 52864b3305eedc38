#include "tests/support/tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vornik::testing {
namespace {

bool run(const std::string& command, std::string* why) {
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

SSL_CTX* context_of(void* p) { return static_cast<SSL_CTX*>(p); }

}  // namespace

std::optional<TestCertificates> make_test_certificates(const std::string& dir,
                                                       std::string* why) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) {
    *why = "the openssl command is not installed";
    return std::nullopt;
  }
  std::filesystem::create_directories(dir);
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string d = "'" + dir + "'/";
  {
    std::ofstream ext(dir + "/server.ext");
    ext << "subjectAltName=DNS:localhost\n"
           "basicConstraints=critical,CA:FALSE\n"
           "extendedKeyUsage=serverAuth\n";
  }
  bool made =
      run("openssl req -x509" + key + " -keyout " + d + "ca.key -out " + d +
              "ca.pem -days 2 -subj '/CN=Vornik Test CA'"
              " -addext basicConstraints=critical,CA:TRUE"
              " -addext keyUsage=critical,keyCertSign,cRLSign",
          why) &&
      run("openssl req" + key + " -keyout " + d + "signed.key -out " + d +
              "signed.csr -subj '/CN=localhost'",
          why) &&
      run("openssl x509 -req -in " + d + "signed.csr -CA " + d + "ca.pem -CAkey " +
              d + "ca.key -CAcreateserial -out " + d + "signed.pem -days 2 -extfile " +
              d + "server.ext",
          why) &&
      run("openssl req -x509" + key + " -keyout " + d + "self.key -out " + d +
              "self.pem -days 2 -subj '/CN=localhost'"
              " -addext subjectAltName=DNS:localhost,IP:127.0.0.1",
          why);
  if (!made) return std::nullopt;
  return TestCertificates{read_file(dir + "/ca.pem"), dir + "/signed.pem",
                          dir + "/signed.key", dir + "/self.pem", dir + "/self.key"};
}

TlsTestServer::TlsTestServer(const std::string& certificate,
                             const std::string& key, std::string json_body)
    : body_(std::move(json_body)) {
  // OpenSSL writes with plain write(): a client that hung up must not kill
  // the test program.
  std::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  context_ = context;
  if (context == nullptr ||
      SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    if (context != nullptr) SSL_CTX_free(context);
    throw std::runtime_error("cannot load " + certificate);
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listen_fd_ < 0 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 16) != 0) {
    SSL_CTX_free(context);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TlsTestServer::~TlsTestServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
  SSL_CTX_free(context_of(context_));
}

std::string TlsTestServer::base_url(const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port_);
}

std::string TlsTestServer::last_server_name() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return server_name_;
}

void TlsTestServer::accept_loop() {
  while (!stopping_) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void TlsTestServer::serve(int fd) {
  SSL* ssl = SSL_new(context_of(context_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) == 1) {
    if (const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) {
      std::lock_guard<std::mutex> lock(mutex_);
      server_name_ = name;
    }
    std::string buffer;
    char chunk[4096];
    bool open = true;
    while (open && !stopping_) {
      std::size_t head_end;
      while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        int n = SSL_read(ssl, chunk, sizeof chunk);
        if (n <= 0) {
          open = false;
          break;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      if (!open) break;
      buffer.erase(0, head_end + 4);
      ++requests_;
      std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
          std::to_string(body_.size()) + "\r\n\r\n" + body_;
      open = SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) > 0;
    }
  }
  SSL_free(ssl);
  ERR_clear_error();
  std::lock_guard<std::mutex> lock(mutex_);
  ::close(fd);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
}

}  // namespace vornik::testing
