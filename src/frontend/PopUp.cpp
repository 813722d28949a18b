#include "frontend/PopUp.h"
