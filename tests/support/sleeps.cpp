// A child that outlives any time a test gives it, for the runners' time
// limits, the same on Linux and on Windows.
#include <chrono>
#include <thread>

int main()
{
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
