/*
 * Creates the main window, the data module and the progress form, in that order, and publishes
 * each one through its global pointer.
 */
#include "ApplicationObjects.h"

#include "CDataModule.h"
#include "CMain.h"
#include "CProgress.h"

TApplicationObjects::TApplicationObjects() = default;

TApplicationObjects::~TApplicationObjects()
{
    // Each global pointer is cleared right after its object is destroyed, so the pointer never
    // outlives the object.
    FFormProgress.reset();
    FormProgress = nullptr;
    FDataModule.reset();
    dmIcon = nullptr;
    FFormMain.reset();
    FormMain = nullptr;
}

void TApplicationObjects::Create()
{
    FFormMain = std::make_unique<TFormMain>();
    FormMain = FFormMain.get();
    FDataModule = std::make_unique<TdmIcon>();
    dmIcon = FDataModule.get();
    FFormProgress = std::make_unique<TFormProgress>();
    FormProgress = FFormProgress.get();
}
