#include "ReaderState.h"
