// The runners' own child, the same on Linux and on Windows: given arguments,
// it writes each on a line of its own, as it received it, and ends; given
// none, it outlives any time a test gives it.
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    if (argc > 1)
        return 0;
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
