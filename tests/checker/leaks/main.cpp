// A program that leaks: valgrind's memcheck, as the memcheck gate runs it,
// must fail its record. The leak is the point.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
int main()
{
    static_cast<void>(new int[4]);
    return 0;
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
