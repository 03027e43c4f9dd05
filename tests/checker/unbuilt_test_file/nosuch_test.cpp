// A test file that names no program: nothing builds it.
int main() {}
