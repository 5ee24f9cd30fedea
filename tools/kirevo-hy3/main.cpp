// PLACEHOLDER: the fare data tool is written by the fare data work.
int main() { return 1; }
