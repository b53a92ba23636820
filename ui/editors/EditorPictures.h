#pragma once

class PAImage;

// The indicator pictures the editors draw their handles with.
enum class EditorPicture {
    Resize = 0,  // the eight resize handles
    Point = 1,   // editable points, and the handle of elements that do not resize
    Rotate = 2,  // the rotation knob
};

// The shared resource picture (its placeholder while the file is missing).
// Every editor takes its pictures from here.
const PAImage* editorPicture(EditorPicture which);
