#include <cstdio>
int main() { std::puts("torvy"); return 0; }
