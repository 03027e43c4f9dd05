// A program whose file earns a warning: a build that makes warnings errors,
// and the check of the programs built by hand, must refuse it.
int main()
{
    // cppcheck-suppress unreadVariable
    int unused = 0;  // NOLINT: the warning is the point
    return 0;
}
