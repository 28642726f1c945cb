// Stands in for the command handler in builds without the commands library:
// every call is left unhandled, so the page hears "not handled".
#include "commands.h"

namespace skarvel {

bool dispatch_command(CommandContext&, Call&&) { return false; }

}  // namespace skarvel
