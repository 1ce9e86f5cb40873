#include "stored_reading.h"
