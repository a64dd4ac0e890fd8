#include "driver/vhidflt/FilterDaemon.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/NumberText.h"
#include "platform/Trace.h"

namespace vhidflt {
namespace fs = std::filesystem;
namespace {

constexpr const char* kInputClass = "/sys/class/input";
constexpr unsigned long kBusVirtual = 0x06;

unsigned long ReadHex(const fs::path& file) {
    std::ifstream stream(file);
    std::string text;
    stream >> text;
    return platform::ParseUnsigned(text, 16);
}

// The kernel's own announcements (group 1): no udevd needed.
platform::UniqueFd OpenUevents() {
    platform::UniqueFd fd(
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT));
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;
    if (fd.valid() &&
        ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fd.Reset();
    }
    return fd;
}

// What a node of the keyboard is, whatever number it gets when the keyboard comes back.
std::string NodeIdentity(const EvdevSource& evdev) {
    const EventCapabilities& capabilities = evdev.capabilities();
    return capabilities.name + '|' + capabilities.keys.to_string();
}

}  // namespace

FilterDaemon::FilterDaemon(drivercore::EventLoop& loop, KeyboardIdentity keyboard,
                           drivercore::SocketAccess access)
    : loop_(loop), keyboard_(keyboard), server_(loop, *this, access) {}

FilterDaemon::~FilterDaemon() {
    Stop();
}

bool FilterDaemon::Start(const std::string& socketPath) {
    uevents_ = OpenUevents();
    if (!uevents_.valid()) {
        platform::Trace("vhidflt: cannot watch the kernel's device announcements\n");
        return false;
    }
    loop_.Watch(uevents_.get(), POLLIN, [this](short) { OnUevent(); });
    Rescan();
    return server_.Listen(socketPath);
}

void FilterDaemon::Stop() {
    server_.Close();
    while (!sources_.empty()) {
        Remove(sources_.begin()->first);
    }
    for (const auto& [identity, mirror] : mirrors_) {
        loop_.Unwatch(mirror->fd());
    }
    mirrors_.clear();
    if (uevents_.valid()) {
        loop_.Unwatch(uevents_.get());
        uevents_.Reset();
    }
}

bool FilterDaemon::IsKeyboardNode(const std::string& name) const {
    const fs::path device = fs::path(kInputClass) / name / "device";
    if (ReadHex(device / "id" / "bustype") == kBusVirtual ||
        ReadHex(device / "id" / "vendor") != keyboard_.vendor ||
        (keyboard_.product != 0 && ReadHex(device / "id" / "product") != keyboard_.product)) {
        return false;
    }
    std::ifstream keys(device / "capabilities" / "key");
    std::string words((std::istreambuf_iterator<char>(keys)), std::istreambuf_iterator<char>());
    return words.find_first_not_of("0 \n") != std::string::npos;
}

void FilterDaemon::Rescan() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kInputClass, error)) {
        const std::string name = entry.path().filename().string();
        const std::string path = "/dev/input/" + name;
        if (name.rfind("event", 0) != 0 || sources_.count(path) || !IsKeyboardNode(name)) {
            continue;
        }
        auto source = std::make_unique<Source>();
        if (!source->evdev.Open(path)) {
            continue;
        }
        Source& added = *sources_.emplace(path, std::move(source)).first->second;
        loop_.Watch(added.evdev.fd(), POLLIN, [this, &added](short) { OnSourceReadable(added); });
        TryGrab(added);
    }
}

void FilterDaemon::OnUevent() {
    char message[8192];
    bool inputAdded = false;
    ssize_t got;
    while ((got = ::recv(uevents_.get(), message, sizeof message, 0)) > 0) {
        const std::string_view text(message, static_cast<std::size_t>(got));
        inputAdded |= text.rfind("add@", 0) == 0 && text.find("SUBSYSTEM=input") != text.npos;
    }
    if (inputAdded) {
        Rescan();
    }
}

// Checked again after the grab: a key that went down in between went to the system, and its
// release must go there too.
void FilterDaemon::TryGrab(Source& source) {
    if (source.grabbed || source.evdev.AnyKeyHeld() || !source.evdev.Grab()) {
        return;
    }
    if (source.evdev.AnyKeyHeld()) {
        source.evdev.Release();
        return;
    }
    source.mirror = MirrorFor(source.evdev);
    if (!source.mirror) {
        source.evdev.Release();  // the mirror said why
        return;
    }
    source.filter = std::make_unique<PassThroughFilter>(server_.driver(), *source.mirror);
    source.grabbed = true;
}

UinputMirror* FilterDaemon::MirrorFor(const EvdevSource& evdev) {
    const std::string identity = NodeIdentity(evdev);
    if (const auto it = mirrors_.find(identity); it != mirrors_.end()) {
        return it->second.get();
    }
    auto mirror = std::make_unique<UinputMirror>();
    if (!mirror->Create(evdev)) {
        return nullptr;
    }
    loop_.Watch(mirror->fd(), POLLIN, [this, identity](short) { OnMirrorReadable(identity); });
    return mirrors_.emplace(identity, std::move(mirror)).first->second.get();
}

// Called only while the source is watched, so `source` is alive. Frame by frame: each goes to
// the system before anything is spent on the clients, and the clients have their reports and
// answers before the read that finds the node empty.
void FilterDaemon::OnSourceReadable(Source& source) {
    FrameRead read;
    do {
        events_.clear();
        read = source.evdev.Read(events_);
        if (source.grabbed) {
            server_.HoldAnswers();
            for (const input_event& event : events_) {
                source.filter->OnEvent(event.type, event.code, event.value);
            }
            server_.ReleaseAnswers();
        }
    } while (read == FrameRead::Frame);
    if (!source.grabbed) {
        // The system had all these; maybe the last key just came up. Not before they are all
        // read: a frame read after the grab would reach the system twice.
        TryGrab(source);
    }
    if (read == FrameRead::Gone) {
        Remove(std::string(source.evdev.path()));  // a copy: Remove destroys the source
    }
}

// The system set an LED of a pass-through device: the keyboard's node shows it, if it is here.
void FilterDaemon::OnMirrorReadable(const std::string& identity) {
    const auto mirror = mirrors_.find(identity);
    if (mirror == mirrors_.end()) {
        return;
    }
    const std::vector<input_event> leds = mirror->second->TakeLedRequests();
    for (const auto& [path, source] : sources_) {
        if (source->mirror != mirror->second.get()) {
            continue;
        }
        for (const input_event& led : leds) {
            source->evdev.SetLed(led.code, led.value);
        }
    }
}

void FilterDaemon::OnClientDropped(drivercore::ClientId client) {
    platform::Trace("vhidflt: client %llu fell behind its keys and was let go\n",
                    static_cast<unsigned long long>(client));
}

void FilterDaemon::Remove(const std::string& path) {
    const auto it = sources_.find(path);
    if (it == sources_.end()) {
        return;
    }
    Source& source = *it->second;
    if (source.grabbed) {
        source.filter->ReleaseAll();
    }
    loop_.Unwatch(source.evdev.fd());
    sources_.erase(it);
}

}  // namespace vhidflt
