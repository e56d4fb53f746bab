// The hourglass over the whole application while a long command runs.
#pragma once

// true: the hourglass (the wait cursor) for every window; false: back to the default cursor.
// Like a global cursor setting, not a stack: repeated calls with the same value change nothing.
// Does nothing while no application object exists.
void set_hourglass_cursor(bool hourglass);
