#include "editor/editor_state.h"
