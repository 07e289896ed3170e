#include "CSender.h"
