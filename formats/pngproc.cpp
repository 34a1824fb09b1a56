// The PNG front end: bound to one IMG_INFO record (the decoder is in pngfiles.cpp and
// zchunks.cpp).
#include "formats/pngproc.h"

#include "formats/png_decoder.h"

PNGFileProcessor::PNGFileProcessor(IWindow* /*window: not kept*/, IMG_INFO* info)
    : pImageWindow(info ? info->pImageWindow : nullptr), pImgInfo(info) {}

PNGFileProcessor::~PNGFileProcessor() = default;
