/*
 * Splits each connection's bytes into lines and answers every complete line, keeping the
 * unfinished rest in partial_. That entry is created by OnOpened and erased by OnClosed, so data
 * needs its connection opened first.
 */
#include "sim/ControlServer.h"

namespace sim {

void ControlServer::OnData(ConnectionId id, const uint8_t* data, std::size_t length) {
    // Throws if OnOpened never created an entry for `id`.
    std::string& partial = partial_.at(id);
    partial.append(reinterpret_cast<const char*>(data), length);
    std::size_t end;
    while ((end = partial.find('\n')) != std::string::npos) {
        const std::string line = partial.substr(0, end);
        partial.erase(0, end + 1);
        std::string answer;
        for (const std::string& answerLine : ExecuteControlCommand(sim_, line)) {
            answer += answerLine + "\n";
        }
        // One command's answer goes out in a single Send.
        server_.Send(id, {answer.begin(), answer.end()});
    }
    // Checked after the complete lines are taken out, so only an unfinished remainder over
    // kMaxLine drops the connection.
    if (partial.size() > kMaxLine) {
        server_.Drop(id);
    }
}

}  // namespace sim
