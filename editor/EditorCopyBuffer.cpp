/*
 * Holds the single buffer that copy and paste work on.
 */
#include "editor/EditorCopyBuffer.h"

EditorCopyBuffer editorCopyBuffer;
