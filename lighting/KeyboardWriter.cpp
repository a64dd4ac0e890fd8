/*
 * The shared writer that runs each job at once, created on first use.
 */
#include "lighting/KeyboardWriter.h"

ImmediateKeyboardWriter& ImmediateKeyboardWriter::Instance() {
    static ImmediateKeyboardWriter writer;
    return writer;
}
