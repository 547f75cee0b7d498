// Found before Qt's own header by core code only: every Qt Widgets header includes it first.
#error "Core code builds without Qt Widgets: move the window code into the folder's ui/."
