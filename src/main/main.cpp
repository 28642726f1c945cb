// The Skarvel desktop app: one window on the embedded game page.
#include "startup.h"

int main() { return skarvel::start(&skarvel::dispatch_command); }
