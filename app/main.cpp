#include "app/AppMode.h"
#include "app/Brimlok.h"

#include "engine/core/Context.h"
#include "engine/core/ProcessUtils.h"

int main(int argc, char** argv)
{
    using namespace Urho3D;

    // A copy: the engine reads its own options from this same list when the application is
    // constructed, and the mode is chosen from it afterwards.
    const StringVector arguments = ParseArguments(argc, argv);

    int exitCode = 0;
    {
        SharedPtr<Context> context(new Context());
        SharedPtr<Brimlok> application(new Brimlok(context));
        application->appMode = AppModeFromArguments(arguments);

        exitCode = application->Run();

        // The application goes before the context it was made with.
        application.Reset();
        context.Reset();
    }
    return exitCode;
}
