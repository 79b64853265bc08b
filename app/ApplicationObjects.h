#ifndef VANTOREL_APPLICATION_OBJECTS_H
#define VANTOREL_APPLICATION_OBJECTS_H

#include <memory>

class TFormMain;
class TdmIcon;
class TFormProgress;

// Owns the three long-lived objects and publishes them through FormMain, dmIcon
// and FormProgress. Destroys them in reverse order of creation.
class TApplicationObjects {
public:
    TApplicationObjects();
    ~TApplicationObjects();
    TApplicationObjects(const TApplicationObjects&) = delete;
    TApplicationObjects& operator=(const TApplicationObjects&) = delete;

    // Creates each object completely before the next; when one fails, no later
    // one is created and the error is thrown on.
    void Create();

private:
    std::unique_ptr<TFormMain> FFormMain;
    std::unique_ptr<TdmIcon> FDataModule;
    std::unique_ptr<TFormProgress> FFormProgress;
};

#endif
