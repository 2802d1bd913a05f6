#include "app/Brimlok.h"
#include "engine/core/Context.h"
#include "engine/core/ProcessUtils.h"

int main(int argc, char** argv)
{
    using namespace Urho3D;

    // The engine reads its own options from this same list when the application is constructed.
    const StringVector arguments = ParseArguments(argc, argv);

    int exitCode = 0;
    {
        SharedPtr<Context> context(new Context());
        SharedPtr<Brimlok> application(new Brimlok(context));

        // Only the first argument chooses the mode, and only when it is exactly "editor".
        if (!arguments.empty() && arguments[0] == "editor")
            application->appMode = AppModeEditor;

        exitCode = application->Run();

        // The application goes before the context it was made with.
        application.Reset();
        context.Reset();
    }
    return exitCode;
}
