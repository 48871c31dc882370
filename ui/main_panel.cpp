/*
 * Storage for the main window handle that the header declares.
 */
#include "ui/main_panel.h"

int main_panel = 0;
