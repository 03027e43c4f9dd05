// An empty program: main without a return statement returns 0.
int main() {}
