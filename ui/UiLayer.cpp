// The interface library; its classes live in the area sub-folders.
namespace panelora::ui {
int layerAnchor() { return 0; }
}
