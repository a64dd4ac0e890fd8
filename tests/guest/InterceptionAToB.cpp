// An interception-tools plugin as its users write them, the peer the guest's latency figure
// is set beside: input events in on stdin, A turned into B, each event out on stdout at once
// (unbuffered), since the next stage of the pipeline waits on it.
#include <linux/input.h>

#include <cstdio>

int main() {
    std::setbuf(stdin, nullptr);
    std::setbuf(stdout, nullptr);
    input_event event{};
    while (std::fread(&event, sizeof event, 1, stdin) == 1) {
        if (event.type == EV_KEY && event.code == KEY_A) {
            event.code = KEY_B;
        }
        if (std::fwrite(&event, sizeof event, 1, stdout) != 1) {
            return 1;
        }
    }
    return 0;
}
