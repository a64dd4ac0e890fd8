#pragma once

namespace kit {

// Tells Qt's accessibility which role screen readers hear for the kit's own windows and texts,
// which Qt would take for plain panels: a host window is a frame, a dialog a dialog (or what
// its layout's "role" says), a text is a label; and a drop-down list is named by its label
// (AccessibleChoice). Once per process; later calls do nothing.
void InstallReaderRoles();

}  // namespace kit
