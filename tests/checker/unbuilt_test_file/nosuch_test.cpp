// A test file that names no program: no test binary is built from it.
int main() {}
