#ifndef VANTOREL_TEST_TXT2IMG_ARGS_H
#define VANTOREL_TEST_TXT2IMG_ARGS_H

// Index of each argument in the engine double's record of a txt2img call.
enum Txt2ImgArg {
    ArgContext, ArgPrompt, ArgNegative, ArgClipSkip, ArgCfgScale, ArgWidth, ArgHeight, ArgSampleMethod,
    ArgSampleSteps, ArgSeed, ArgBatchCount, ArgControlImage, ArgControlStrength, ArgStyleStrength,
    ArgNormalizeInput, ArgInputIdImagesPath
};

#endif
