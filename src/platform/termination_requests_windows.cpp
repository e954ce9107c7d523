#include "platform/termination_requests.h"

// Windows sends no termination signals: a logoff reaches the program as a window message, which Qt answers by
// quitting.
void handleTerminationRequests() { }
