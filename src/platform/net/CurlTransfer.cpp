#include "platform/net/CurlTransfer.h"

#include <mutex>

#include "platform/net/ConnectTo.h"

namespace platform::net {
namespace {

std::mutex& mappingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& mapping() {
    static std::vector<std::string> entries;
    return entries;
}

std::string& trustedFile() {
    static std::string file;
    return file;
}

}  // namespace

void setTrustedCertificates(std::string pemFile) {
    std::lock_guard<std::mutex> guard(mappingMutex());
    trustedFile() = std::move(pemFile);
}

std::string trustedCertificates() {
    std::lock_guard<std::mutex> guard(mappingMutex());
    return trustedFile();
}

void setConnectTo(std::vector<std::string> entries) {
    std::lock_guard<std::mutex> guard(mappingMutex());
    mapping() = std::move(entries);
}

std::vector<std::string> connectTo() {
    std::lock_guard<std::mutex> guard(mappingMutex());
    return mapping();
}

CurlTransfer::CurlTransfer() {
    curl_ = curl::easyInit();
    if (curl_ == nullptr) return;
    for (const std::string& entry : connectTo()) connectTo_ = curl::slistAppend(connectTo_, entry.c_str());
    curl::setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl::setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl::setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl::setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (connectTo_ != nullptr) curl::setopt(curl_, CURLOPT_CONNECT_TO, connectTo_);
    if (const std::string trusted = trustedCertificates(); !trusted.empty())
        curl::setopt(curl_, CURLOPT_CAINFO, trusted.c_str());
}

CurlTransfer::~CurlTransfer() {
    if (curl_ != nullptr) curl::easyCleanup(curl_);
    curl::slistFreeAll(connectTo_);
}

}  // namespace platform::net
