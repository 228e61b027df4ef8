#pragma once

namespace quillon {

// On an existing QApplication: sets the application title, creates the main window, then
// reads the help text for the options dialog, made when it is first opened. Failures
// of the main window's creation steps are reported and start-up goes on; a help text
// that cannot be read throws.
void createForms();
// Destroys both windows; safe to call when either is missing.
void destroyForms();
// On an existing QApplication: creates the forms, shows the main window and runs the
// event loop. A help text that cannot be read is reported in the fatal box and gives 1,
// before the main window is ever shown.
int runForms();
// The whole program: application object, forms, event loop. Returns the exit status.
int runApplication(int argc, char** argv);

} // namespace quillon
