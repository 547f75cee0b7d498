// Found before Qt's own header by core code only: every Qt Gui header includes it first.
#error "Core code builds without Qt Gui: move the window code into the folder's ui/."
