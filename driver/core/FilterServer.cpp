#include "driver/core/FilterServer.h"

#include "platform/FilterFrames.h"

namespace drivercore {

void FilterServer::OnOpened(ConnectionId id) {
    readers_[id];
    driver_.OnClientOpened(id);
}

void FilterServer::OnClosed(ConnectionId id) {
    readers_.erase(id);
    driver_.OnClientClosed(id);
}

void FilterServer::OnData(ConnectionId id, const uint8_t* data, std::size_t length) {
    platform::FrameReader& reader = readers_.at(id);
    reader.Append(data, length);
    while (std::optional<std::vector<uint8_t>> body = reader.Next()) {
        if (!Dispatch(id, *body)) {
            server_.Drop(id);
            return;
        }
    }
    if (reader.bad()) {
        server_.Drop(id);
    }
}

bool FilterServer::Dispatch(ConnectionId id, const std::vector<uint8_t>& body) {
    platform::BodyReader reader(body);
    const uint8_t kind = reader.U8();
    const uint32_t requestId = reader.U32();
    if (!reader.ok()) {
        return false;
    }
    if (kind == filterproto::kCancel) {
        driver_.OnCancel(id, requestId);
        return reader.remaining() == 0;
    }
    if (kind != filterproto::kRequest) {
        return false;
    }
    const uint32_t code = reader.U32();
    const uint32_t inputLength = reader.U32();
    const uint32_t outputCapacity = reader.U32();
    std::vector<uint8_t> input = reader.Bytes(inputLength);
    if (!reader.ok() || reader.remaining() != 0) {
        Answer(id, requestId, filterproto::kFailed, {});  // a request it cannot make sense of
        return true;
    }
    driver_.OnRequest(id, requestId, code, input, outputCapacity);
    return true;
}

void FilterServer::Answer(ClientId client, uint32_t requestId, filterproto::Status status,
                          const std::vector<uint8_t>& output) {
    server_.Send(client, platform::EncodeFrame(filterproto::AnswerBody(requestId, status, output)));
}

// The driver may let a client go in the middle of telling a key to every client: the
// connection closes once that is over.
void FilterServer::Disconnect(ClientId client) {
    loop_.Post([this, client] { server_.Drop(client); });
}

}  // namespace drivercore
