#include <cstdio>

int main() {
    std::puts("vhidkey: the main window is not built yet; this placeholder only says so.");
    return 0;
}
