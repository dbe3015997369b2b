// The ribbon's drop-downs that the viewer answers: the zoom menu.
import { openMenu } from '../../shared/uiComum.js';

export const PERCENTUAIS_ZOOM = Object.freeze([50, 75, 100, 125, 150, 200, 300]);

/**
 * The zoom menu's items for the viewer `v`: the percentages, ticked for the
 * fixed scale in use or, in a fitted mode, for the current scale in whole
 * percent; then the two fitted modes.
 */
export function itensZoom(v) {
  const fixo = typeof v.modo === 'number';
  const atual = Math.round((fixo ? v.modo : v.escala) * 100);
  return [
    ...PERCENTUAIS_ZOOM.map((p) => ({ label: `${p}%`, checked: atual === p, run: () => v.definirZoom(p / 100) })),
    { sep: true },
    { label: 'Ajustar à largura', checked: v.modo === 'largura', run: () => v.definirZoom('largura') },
    { label: 'Ajustar à página', checked: v.modo === 'pagina', run: () => v.definirZoom('pagina') },
  ];
}

/** The drop-down handlers by data-menu name, each called with the button. */
export function menusDoVisualizador(v) {
  return {
    zoomMenu: (botao) => openMenu(botao, itensZoom(v), { minWidth: 160 }),
  };
}
