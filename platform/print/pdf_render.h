// A recorded document rendered as PDF with cairo: one page per frame, of the form's size.
// Internal to the print module.
#pragma once

#include <string>
#include <vector>

#include "platform/gpi/printer_surface.h"
#include "platform/print/spooler.h"

namespace pl::print {

// Each blit is placed at its target (twips from the form's clip-area lower-left corner) and
// painted pel for pel (no smoothing); rows go top-down. Empty on a cairo failure.
std::string RenderPdf(const Form& form, const std::vector<std::vector<pl::gpi::PageBlit>>& pages);

}  // namespace pl::print
