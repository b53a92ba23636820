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

// The picture resampled once to side x side pixels, the size a handle covers
// on the screen: drawing a handle then copies a few pixels instead of
// reducing the whole picture every time. Kept for the life of the process.
const PAImage* pictureOfSide(const PAImage* picture, int side);
