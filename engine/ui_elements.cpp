#include "engine/ui_elements.h"
