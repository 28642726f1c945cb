// Stands in for a new release: when started, writes "restarted" and its
// arguments to the file named by its first argument.
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::ofstream out(argv[1]);
  out << "restarted";
  for (int i = 1; i < argc; ++i) out << ' ' << argv[i];
  return out ? 0 : 1;
}
