#include "KelvoLink.h"

// The link is an interface; this file gives its signals a home for moc.
