/**
 * Where an institution's own domain must point so that the website module serves it. The bare
 * domain needs an A record, www a CNAME record.
 */
export const WEBSITE_DNS = Object.freeze({
  aRecordTarget: 'site-ip.kelvora.com.tr',
  cnameTarget: 'siteler.kelvora.com.tr',
});
