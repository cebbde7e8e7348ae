#include "system/instrument.h"
