#ifndef VANTOREL_CLI_UPSCALE_H
#define VANTOREL_CLI_UPSCALE_H

#include "UpscaleOptions.h"

class TBlockingGenerator;

// Enlarges the order's picture with the upscaler file of the install tree and
// writes it, keeping the picture's transparency and text (how it was made);
// names the written file on standard output. Throws SDError.
void UpscalePicture(TBlockingGenerator& generator, const TUpscaleOrder& order);

#endif
