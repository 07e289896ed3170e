/*
 * Copies a text into the element's buffer, cut at 80 characters and NUL-terminated.
 */
#include "ElementState.h"

#include <cstring>

void ElementState::SetText(const char *value)
{
    std::strncpy(text, value, TextChars);
    text[TextChars] = 0;
}
