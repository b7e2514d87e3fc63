/*
 * Stores the origin once; derived services append endpoint paths to it.
 */
#include "api/BaseApiService.h"

BaseApiService::BaseApiService(QString baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
{}
