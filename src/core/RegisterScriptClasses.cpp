/*
 * Sets up one globals registry. It makes the registry current, creates the core singletons, opens
 * the script runtime and its libraries, and registers the default log messages. It then publishes
 * every script-visible class through a factory or singleton holder, and lastly fills the
 * environment's system values. Holders are fetched from the current registry without a registry
 * argument, so SetCurrent must come first, and the runtime is opened before any class is
 * published.
 */
#include "core/RegisterScriptClasses.h"

#include "sim/DIVAAction.h"
#include "sim/DIVAActionMgr.h"
#include "sim/DIVAAnim.h"
#include "sim/DIVAAnimCurve.h"
#include "sim/DIVAAnimCurveQuat.h"
#include "sim/DIVAAnimCurveVec.h"
#include "text/DIVABitmapFontReader.h"
#include "scene/DIVABoundsDeck.h"
#include "sim/DIVAButtonSensor.h"
#include "scene/DIVACamera.h"
#include "scene/DIVACameraAnchor2D.h"
#include "scene/DIVACameraFitter2D.h"
#include "scene/DIVAColor.h"
#include "sim/DIVACompassSensor.h"
#include "sim/DIVACoroutine.h"
#include "data/DIVADataBuffer.h"
#include "data/DIVADataBufferStream.h"
#include "data/DIVADataIOAction.h"
#include "gfx/DIVADebugLines.h"
#include "scene/DIVADeckRemapper.h"
#include "data/DIVADeserializer.h"
#include "gfx/DIVADraw.h"
#include "scene/DIVAEaseDriver.h"
#include "sim/DIVAEaseType.h"
#include "data/DIVAEnvironment.h"
#include "data/DIVAFileStream.h"
#include "data/DIVAFileSystem.h"
#include "text/DIVAFont.h"
#include "core/DIVAFoo.h"
#include "core/DIVAFooMgr.h"
#include "gfx/DIVAFrameBuffer.h"
#include "text/DIVAFreeTypeFontReader.h"
#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVAGfxQuad2D.h"
#include "scene/DIVAGfxQuadDeck2D.h"
#include "scene/DIVAGfxQuadListDeck2D.h"
#include "text/DIVAGlyphCache.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVAGridDeck2D.h"
#include "scene/DIVAGridPathGraph.h"
#include "scene/DIVAGridSpace.h"
#include "data/DIVAHashWriter.h"
#include "services/DIVAHttpTaskCurl.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVAImageTexture.h"
#include "gfx/DIVAIndexBuffer.h"
#include "sim/DIVAInputDevice.h"
#include "sim/DIVAInputMgr.h"
#include "sim/DIVAJoystickSensor.h"
#include "data/DIVAJsonParser.h"
#include "sim/DIVAKeyboardSensor.h"
#include "scene/DIVALayer.h"
#include "gfx/DIVALayerBridge.h"
#include "sim/DIVALocationSensor.h"
#include "core/DIVALogMgr.h"
#include "data/DIVAMemStream.h"
#include "gfx/DIVAMesh.h"
#include "sim/DIVAMotionSensor.h"
#include "gfx/DIVAMultiTexture.h"
#include "data/DIVAParser.h"
#include "particles/DIVAParticleCallbackPlugin.h"
#include "particles/DIVAParticleDistanceEmitter.h"
#include "particles/DIVAParticleForce.h"
#include "particles/DIVAParticlePexPlugin.h"
#include "particles/DIVAParticleScript.h"
#include "particles/DIVAParticleState.h"
#include "particles/DIVAParticleSystem.h"
#include "particles/DIVAParticleTimedEmitter.h"
#include "scene/DIVAPathFinder.h"
#include "scene/DIVAPathTerrainDeck.h"
#include "sim/DIVAPointerSensor.h"
#include "scene/DIVAProp.h"
#include "gfx/DIVARenderMgr.h"
#include "gfx/DIVAScissorRect.h"
#include "scene/DIVAScriptDeck.h"
#include "sim/DIVAScriptNode.h"
#include "data/DIVASerializer.h"
#include "gfx/DIVAShader.h"
#include "gfx/DIVAShaderMgr.h"
#include "sim/DIVASim.h"
#include "text/DIVAStaticGlyphCache.h"
#include "data/DIVAStreamReader.h"
#include "data/DIVAStreamWriter.h"
#include "scene/DIVAStretchPatch2D.h"
#include "scene/DIVASurfaceDeck2D.h"
#include "text/DIVATextBox.h"
#include "data/DIVATextBundle.h"
#include "text/DIVATextStyle.h"
#include "gfx/DIVATexture.h"
#include "scene/DIVATileDeck2D.h"
#include "sim/DIVATimer.h"
#include "sim/DIVATouchSensor.h"
#include "scene/DIVATransform.h"
#include "gfx/DIVAVertexBuffer.h"
#include "gfx/DIVAVertexFormat.h"
#include "scene/DIVAViewport.h"
#include "sim/DIVAWheelSensor.h"
#include "data/DIVAXmlParser.h"
#include "services/HttpTransferManager.h"
#include "sim/NodeUpdateList.h"
#include "core/ScriptRuntime.h"
#include "gfx/VertexFormatPresets.h"
#include "services/QORVAchievements.h"
#include "animation/QORVAnim.h"
#include "animation/QORVAnimBuild.h"
#include "animation/QORVAnimDef.h"
#include "animation/QORVAnimDefX.h"
#include "animation/QORVAnimX.h"
#include "sight/QORVBitMatrix.h"
#include "gfx/QORVDynamicTexture.h"
#include "gfx/QORVFullscreenProp.h"
#include "gfx/QORVMesh.h"
#include "services/QORVMetric.h"
#include "animation/QORVModel.h"
#include "data/QORVPersistentStorage.h"
#include "gfx/QORVPostProcess.h"
#include "core/QORVProfiler.h"
#include "gfx/QORVRenderGroup.h"
#include "gfx/QORVRenderTarget.h"
#include "data/QORVResource.h"
#include "data/QORVResourceMgr.h"
#include "gfx/QORVShaderUniforms.h"
#include "sight/QORVShadowMap.h"
#include "sight/QORVSightMap.h"
#include "services/QORVSteamWorkshop.h"
#include "services/QORVTextModule.h"
#include "gfx/QORVTexture.h"
#include "animation/QORVTheoraDeck.h"
#include "sight/QORVTriangulator2D.h"

namespace {

template <class T>
void PublishFactory()
{
    // The holder of T is looked up in, or added to, the current registry and then published.
    RegistryGetOrCreate<FactoryClassHolder<T>>()->Publish();
}

template <class T>
void PublishSingleton()
{
    // Works as PublishFactory does, with the singleton holder of T.
    RegistryGetOrCreate<SingletonClassHolder<T>>()->Publish();
}

}  // namespace

// The order of creation fixes, for the whole process, the registry indices of
// these types, and so the order in which a context releases them.
void RegisterScriptClasses(GlobalsRegistry* registry)
{
    // This must come first: Registry<ScriptRuntime>() and the publish helpers below take no
    // registry and use the current one.
    GlobalsRegistry::SetCurrent(registry);

    // The profiler is created before the runtime, so Profiler() finds it from the start.
    GlobalsRegistry::GetOrCreate<QORVProfiler>(registry);
    // The runtime only comes into existence here; it is opened at the Open call below, after the
    // other core singletons.
    GlobalsRegistry::GetOrCreate<ScriptRuntime>(registry);
    // The log manager exists before the runtime is opened and before the default log messages are
    // registered.
    GlobalsRegistry::GetOrCreate<DIVALogMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVAGfxDevice>(registry);
    // HttpTransferManager, NodeUpdateList and VertexFormatPresets, like ScriptRuntime, are created
    // here but not published as script classes in this function.
    GlobalsRegistry::GetOrCreate<HttpTransferManager>(registry);
    GlobalsRegistry::GetOrCreate<DIVAXmlParser>(registry);
    GlobalsRegistry::GetOrCreate<DIVAActionMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVAInputMgr>(registry);
    GlobalsRegistry::GetOrCreate<NodeUpdateList>(registry);
    GlobalsRegistry::GetOrCreate<VertexFormatPresets>(registry);
    GlobalsRegistry::GetOrCreate<DIVAShaderMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVADraw>(registry);
    GlobalsRegistry::GetOrCreate<DIVADebugLines>(registry);
    GlobalsRegistry::GetOrCreate<DIVASim>(registry);
    GlobalsRegistry::GetOrCreate<DIVARenderMgr>(registry);

    // Registry<ScriptRuntime>() reads the current registry set above, which holds the runtime made
    // by its GetOrCreate call.
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    // Open comes before OpenLibraries, and both come before the first class is published.
    runtime->Open();
    runtime->OpenLibraries();
    RegisterDefaultLogMessages();

    // Publishing starts only after the runtime has been opened and its libraries loaded.
    PublishFactory<DIVAAction>();
    // DIVAActionMgr is published as a singleton after its registry entry was made in the block
    // above. The same holds for DIVADebugLines, DIVADraw, DIVAGfxDevice, DIVAInputMgr, DIVALogMgr,
    // DIVARenderMgr, DIVAShaderMgr, DIVASim, DIVAXmlParser and QORVProfiler.
    PublishSingleton<DIVAActionMgr>();
    PublishFactory<DIVAAnim>();
    PublishFactory<DIVAAnimCurve>();
    PublishFactory<DIVAAnimCurveQuat>();
    PublishFactory<DIVAAnimCurveVec>();
    PublishFactory<DIVABitmapFontReader>();
    PublishFactory<DIVABoundsDeck>();
    PublishFactory<DIVAButtonSensor>();
    PublishFactory<DIVACamera>();
    PublishFactory<DIVACameraAnchor2D>();
    PublishFactory<DIVACameraFitter2D>();
    PublishFactory<DIVAColor>();
    PublishFactory<DIVACompassSensor>();
    PublishFactory<DIVACoroutine>();
    PublishFactory<DIVADataBuffer>();
    PublishFactory<DIVADataBufferStream>();
    PublishFactory<DIVADataIOAction>();
    PublishSingleton<DIVADebugLines>();
    PublishFactory<DIVADeckRemapper>();
    PublishFactory<DIVADeserializer>();
    PublishSingleton<DIVADraw>();
    PublishFactory<DIVAGlyphCache>();
    // DIVAEnvironment gets no GetOrCreate in the block above; the final step fetches it with Get
    // once all classes are published.
    PublishSingleton<DIVAEnvironment>();
    PublishFactory<DIVAEaseDriver>();
    // DIVANode gets DIVAEaseDriver::PushAttrEase as its ease starter right after the ease driver's
    // class is published.
    DIVANode::SetAttrEaseStarter(&DIVAEaseDriver::PushAttrEase);
    // DIVAEaseType, DIVAFileSystem, DIVAFooMgr, DIVAJsonParser and the QORV singletons other than
    // the profiler are published as singletons without a creation call in this function.
    PublishSingleton<DIVAEaseType>();
    PublishFactory<DIVAFileStream>();
    PublishSingleton<DIVAFileSystem>();
    PublishFactory<DIVAFoo>();
    PublishSingleton<DIVAFooMgr>();
    PublishFactory<DIVAFont>();
    PublishFactory<DIVAFrameBuffer>();
    PublishSingleton<DIVAGfxDevice>();
    PublishFactory<DIVAGfxQuad2D>();
    PublishFactory<DIVAGfxQuadDeck2D>();
    PublishFactory<DIVAGfxQuadListDeck2D>();
    PublishFactory<DIVAGrid>();
    PublishFactory<DIVAGridDeck2D>();
    PublishFactory<DIVAGridSpace>();
    PublishFactory<DIVAGridPathGraph>();
    PublishFactory<DIVAHashWriter>();
    PublishFactory<DIVAImage>();
    PublishFactory<DIVAImageTexture>();
    PublishFactory<DIVAIndexBuffer>();
    PublishFactory<DIVAInputDevice>();
    PublishSingleton<DIVAInputMgr>();
    PublishFactory<DIVAJoystickSensor>();
    PublishSingleton<DIVAJsonParser>();
    PublishFactory<DIVAKeyboardSensor>();
    PublishFactory<DIVALayer>();
    PublishFactory<DIVALayerBridge>();
    PublishFactory<DIVALocationSensor>();
    PublishSingleton<DIVALogMgr>();
    PublishFactory<DIVAMemStream>();
    PublishFactory<DIVAMesh>();
    PublishFactory<DIVAMotionSensor>();
    PublishFactory<DIVAMultiTexture>();
    PublishFactory<DIVAParser>();
    PublishFactory<DIVAParticleCallbackPlugin>();
    PublishFactory<DIVAParticleDistanceEmitter>();
    PublishFactory<DIVAParticleForce>();
    PublishFactory<DIVAParticlePexPlugin>();
    PublishFactory<DIVAParticleScript>();
    PublishFactory<DIVAParticleState>();
    PublishFactory<DIVAParticleSystem>();
    PublishFactory<DIVAParticleTimedEmitter>();
    PublishFactory<DIVAPathFinder>();
    PublishFactory<DIVAPathTerrainDeck>();
    PublishFactory<DIVAPointerSensor>();
    PublishFactory<DIVAProp>();
    PublishSingleton<DIVARenderMgr>();
    PublishFactory<DIVAScissorRect>();
    PublishFactory<DIVAScriptDeck>();
    PublishFactory<DIVAScriptNode>();
    PublishFactory<DIVASerializer>();
    PublishFactory<DIVAShader>();
    PublishSingleton<DIVAShaderMgr>();
    PublishSingleton<DIVASim>();
    PublishFactory<DIVAStaticGlyphCache>();
    PublishFactory<DIVAStreamReader>();
    PublishFactory<DIVAStreamWriter>();
    PublishFactory<DIVAStretchPatch2D>();
    PublishFactory<DIVASurfaceDeck2D>();
    PublishFactory<DIVATextBundle>();
    PublishFactory<DIVATextBox>();
    PublishFactory<DIVATextStyle>();
    PublishFactory<DIVATexture>();
    PublishFactory<DIVATileDeck2D>();
    PublishFactory<DIVATimer>();
    PublishFactory<DIVATouchSensor>();
    PublishFactory<DIVATransform>();
    PublishFactory<DIVAVertexBuffer>();
    PublishFactory<DIVAVertexFormat>();
    PublishFactory<DIVAViewport>();
    PublishFactory<DIVAWheelSensor>();
    PublishSingleton<DIVAXmlParser>();
    PublishFactory<DIVAFreeTypeFontReader>();
    PublishFactory<DIVAHttpTaskCurl>();
    PublishSingleton<QORVResourceMgr>();
    PublishFactory<QORVResource>();
    // QORVProfiler's registry entry, made first of all, is published here among the QORV classes.
    PublishSingleton<QORVProfiler>();
    PublishFactory<QORVAnimBuild>();
    PublishFactory<QORVAnimDef>();
    PublishFactory<QORVAnim>();
    PublishFactory<QORVAnimX>();
    PublishFactory<QORVAnimDefX>();
    PublishFactory<QORVMesh>();
    PublishFactory<QORVTexture>();
    PublishFactory<QORVTriangulator2D>();
    PublishFactory<QORVModel>();
    PublishFactory<QORVSightMap>();
    PublishFactory<QORVBitMatrix>();
    PublishFactory<QORVTextModule>();
    PublishFactory<QORVRenderTarget>();
    PublishFactory<QORVRenderGroup>();
    PublishFactory<QORVPostProcess>();
    PublishFactory<QORVMetric>();
    // QORVPersistentStorage, QORVAchievements and QORVSteamWorkshop are singletons; every other
    // QORV type except the resource manager and the profiler is published through a factory.
    PublishSingleton<QORVPersistentStorage>();
    PublishFactory<QORVShaderUniforms>();
    PublishFactory<QORVShadowMap>();
    PublishFactory<QORVTheoraDeck>();
    PublishFactory<QORVDynamicTexture>();
    PublishFactory<QORVFullscreenProp>();
    PublishSingleton<QORVAchievements>();
    PublishSingleton<QORVSteamWorkshop>();

    // This uses Get rather than GetOrCreate, so an environment object must already be in the
    // registry. It runs after every class, DIVAEnvironment's singleton included, has been
    // published.
    GlobalsRegistry::Get<DIVAEnvironment>(registry)->FillSystemValues();
}
