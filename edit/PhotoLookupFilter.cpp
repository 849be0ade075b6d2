#include "edit/PhotoLookupFilter.h"

#include "edit/ResourceImage.h"

std::shared_ptr<PhotoLookupFilter> PhotoLookupFilter::initWithIndex(int index)
{
    auto group = std::make_shared<PhotoLookupFilter>();
    group->m_lookup = std::make_shared<gpu::LookupStage>();
    group->addStage(group->m_lookup);
    group->setInitialStages({group->m_lookup});
    group->setTerminalStage(group->m_lookup);
    group->loadTable(index);
    return group;
}

void PhotoLookupFilter::changeFilter(int index)
{
    loadTable(index);
}

void PhotoLookupFilter::processImage()
{
    if (m_lookupImageSource)
        m_lookupImageSource->processImage();
}

void PhotoLookupFilter::loadTable(int index)
{
    if (m_lookupImageSource)
        m_lookupImageSource->removeAllTargets();
    m_index = index;
    const QImage table = resourceImage(QStringLiteral("lookup%1.png").arg(index));
    m_lookupImageSource = gpu::StillImageSource::create(table);
    // The table always feeds the lookup stage's second input, whatever was connected before.
    m_lookupImageSource->addTarget(m_lookup, 1);
    m_lookupImageSource->processImage();
}
