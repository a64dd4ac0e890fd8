/*
 * Turns documents into bytes and bytes into documents with one set of pugixml options. It opens
 * files itself so it can tell missing, unreadable, too large and malformed apart. ReadXmlFile
 * opens the file, checks it with fstat, reads it under the limit through ReadAll, and parses the
 * bytes through ParseXmlBytes, so a file and an in-memory copy parse alike.
 */
#include "platform/XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

namespace platform {

namespace {

XmlFileResult Failed(XmlFileStatus status, int error) {
    // Every failure before parsing carries status_file_not_found as the parser's status and the
    // system's text as its reason.
    return {status, pugi::status_file_not_found, std::strerror(error)};
}

// The whole file into `bytes`; reads past a size that grew since fstat() up to the limit.
bool ReadAll(int fd, std::size_t maxBytes, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A read of 0 is the end of the file and answers true. Other errors answer false with
            // read's errno.
            return n == 0;
        }
        // The check comes before appending, so `bytes` never exceeds the limit. Example: a limit
        // of 100, 80 bytes held and 30 more read gives EFBIG.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string XmlDocumentBytes(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(out).str();
}

pugi::xml_parse_result ParseXmlBytes(pugi::xml_document& document, std::string_view bytes) {
    return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                pugi::encoding_auto);
}

bool SaveXmlDocument(const pugi::xml_document& document, const std::wstring& path,
                     IFileSaver& saver) {
    return saver.Save(pugi::as_utf8(path), XmlDocumentBytes(document));
}

pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::wstring& path) {
    return document.load_file(pugi::as_utf8(path).c_str(), pugi::parse_default,
                              pugi::encoding_auto);
}

XmlFileResult ReadXmlFile(pugi::xml_document& document, const std::wstring& path,
                          std::size_t maxBytes) {
    // Reset first so that every failure leaves an empty document.
    document.reset();
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer, and the S_ISREG check then
    // refuses it. O_CLOEXEC keeps the descriptor out of spawned children.
    const int fd = ::open(pugi::as_utf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Failed(errno == ENOENT ? XmlFileStatus::kMissing : XmlFileStatus::kUnreadable,
                      errno);
    }
    struct stat status;
    std::string bytes;
    XmlFileResult result;
    if (::fstat(fd, &status) != 0) {
        result = Failed(XmlFileStatus::kUnreadable, errno);
    } else if (!S_ISREG(status.st_mode)) {
        // A folder reports EISDIR. Devices, FIFOs and sockets report EINVAL.
        result = Failed(XmlFileStatus::kUnreadable, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    } else if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        result = Failed(XmlFileStatus::kTooLarge, EFBIG);
    } else if (!ReadAll(fd, maxBytes, bytes)) {
        result =
            Failed(errno == EFBIG ? XmlFileStatus::kTooLarge : XmlFileStatus::kUnreadable, errno);
    }
    ::close(fd);
    // The result is still kLoaded only when every check above passed.
    if (result.status != XmlFileStatus::kLoaded) {
        return result;
    }
    const pugi::xml_parse_result parsed = ParseXmlBytes(document, bytes);
    if (!parsed) {
        return {XmlFileStatus::kMalformed, parsed.status, parsed.description()};
    }
    return result;
}

}  // namespace platform
